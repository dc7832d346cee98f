/*
 * Shrinks a label's font in small steps until its widest line fits.
 */
#include "common/fitlabel.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

void fitLinesToWidth(QLabel *label)
{
    QFont font = label->font();
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    auto widest = [&lines](const QFont &f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line.trimmed()));
        return width;
    };
    // Stops at about 6 points even if the text is still too wide. A font sized in pixels reports
    // -1 points and is left alone.
    while (widest(font) > label->contentsRect().width() && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    label->setFont(font);
}
