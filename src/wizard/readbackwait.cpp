/*
 * Runs the read-back on a worker thread and blocks the caller until it ends, in two stages: a
 * short silent wait in a local event loop, then a modal dialog with a cancel button. The worker's
 * result or error travels back in an Outcome, and a shared flag carries the cancel the other way.
 */
#include "wizard/readbackwait.h"

#include "common/prompts.h"
#include "wizard/wizardtexts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <memory>
#include <optional>

namespace {

constexpr int kQuietMs = 500;

// One of the two is set: the values on success, the error when the worker caught a
// MissionScriptError, which is thrown again on the caller's thread.
struct Outcome
{
    std::optional<MissionReadBack> values;
    std::optional<MissionScriptError> error;
};

class ReadBackWaitDialog : public QDialog
{
public:
    explicit ReadBackWaitDialog(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("ReadBackWait"));
        setWindowTitle(QApplication::applicationDisplayName());
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(WizardTexts::ReadingBack, this));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Cancel)->setText(WizardTexts::ReadingBackCancel);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
};

} // namespace

MissionReadBack readMissionScriptWaiting(QWidget *parent, const QByteArray &bytes, int missionNumber)
{
    // Shared, so the flag lives as long as either side still holds it.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    QFutureWatcher<Outcome> watcher;
    watcher.setFuture(QtConcurrent::run([bytes, missionNumber, cancel] {
        Outcome outcome;
        try {
            outcome.values = readMissionScriptNamingChanges(bytes, missionNumber, cancel.get());
        } catch (const MissionScriptError &error) {
            outcome.error = error;
        }
        return outcome;
    }));
    if (!watcher.isFinished()) {
        // A quick read shows nothing; the window only keeps drawing meanwhile.
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kQuietMs, &loop, &QEventLoop::quit);
        // Mouse and key events are held back, so the user cannot act on the window in the middle
        // of the read.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!watcher.isFinished()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        ReadBackWaitDialog dialog(parent);
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &dialog, &QDialog::accept);
        if (!watcher.isFinished() && prompts().runModal(dialog) != QDialog::Accepted)
            cancel->store(true);
        QApplication::restoreOverrideCursor();
    }
    // Waits for the worker even after a cancel. If the read completed before it noticed the flag,
    // its values are returned as usual.
    const Outcome outcome = watcher.result();
    if (outcome.error)
        throw *outcome.error;
    return *outcome.values;
}
