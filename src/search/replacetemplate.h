#pragma once

#include <QList>
#include <QRegularExpressionMatch>
#include <QString>

// The replacement text of the find bar. Taken as it stands in a plain search;
// with a regular expression, \0 to \9 stand for the match and its groups and
// \\ for a backslash, and any other backslash is itself.
class ReplaceTemplate
{
public:
    ReplaceTemplate(const QString &text, bool expression, int groupCount);

    // Why nothing can be replaced (a group the expression does not have), else empty.
    QString error() const { return m_error; }
    // The text that takes the match's place; a group that took no part gives nothing.
    QString expand(const QRegularExpressionMatch &match) const;

private:
    struct Piece
    {
        QString text;
        int group = -1; // a group's number, or -1 for text
    };
    QList<Piece> m_pieces;
    QString m_error;
};
