#include "app/versionkeeping.h"

#include "app/apptexts.h"
#include "common/fileerror.h"
#include "common/textfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStatusBar>

namespace {

// The files whose failure or size the status bar has told about; a kept version forgets the failure.
QSet<QString> &toldFailures()
{
    static QSet<QString> told;
    return told;
}

QSet<QString> &toldTooLarge()
{
    static QSet<QString> told;
    return told;
}

} // namespace

void keepReplacedVersion(QStatusBar *statusBar, const QString &gameFolder, const QString &path,
                            const QByteArray &oldBytes, const QByteArray &newBytes, VersionCause cause)
{
    const QString fileName = QFileInfo(path).fileName();
    const QPointer<QStatusBar> bar(statusBar);
    // Answered on the user-interface thread; a window closed meanwhile is told nothing.
    const auto done = [bar, path, fileName](const QString &failure) {
        QCoreApplication *application = QCoreApplication::instance();
        // Versions finished after the program's last window are told to no one.
        if (!application)
            return;
        QMetaObject::invokeMethod(application, [bar, path, fileName, failure] {
            if (failure.isEmpty()) {
                toldFailures().remove(path);
                return;
            }
            if (toldFailures().contains(path))
                return;
            toldFailures().insert(path);
            if (bar)
                bar->showMessage(AppTexts::VersionNotKept.arg(fileName, failure));
        }, Qt::QueuedConnection);
    };
    const FileHistory::Keeping keeping = fileHistory().keep(gameFolder, path, oldBytes, newBytes, cause, done);
    if (keeping == FileHistory::Keeping::TooLarge && !toldTooLarge().contains(path)) {
        toldTooLarge().insert(path);
        if (statusBar)
            statusBar->showMessage(AppTexts::VersionTooLarge.arg(fileName));
    }
}

void keepReplacedBytes(const QString &path, const QByteArray &newBytes, bool changedOutside, const QByteArray &loaded,
                       bool replaced, QStatusBar *statusBar, const QString &gameFolder)
{
    if (gameFolder.isEmpty())
        return;
    if (!changedOutside) {
        keepReplacedVersion(statusBar, gameFolder, path, loaded, newBytes,
                            replaced ? VersionCause::Replace : VersionCause::Save);
        return;
    }
    // The only case where the editor does not hold the replaced bytes: they are read here, once.
    try {
        keepReplacedVersion(statusBar, gameFolder, path, readFileBytes(path), newBytes, VersionCause::ReplacedOutside);
    } catch (const FileError &) {
        // Deleted or unreadable: there is nothing to keep, and the write reports what it meets.
    }
}
