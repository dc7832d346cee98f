/*
 * Turns readable standard input into lineRead signals: the notifier triggers one read, and take
 * cuts the bytes into lines, keeping an unfinished one in m_input for the next read.
 */
#include "app/stdinlines.h"

#include <QSocketNotifier>

#include <unistd.h>

struct StdinLines::Reader
{
    QSocketNotifier *notifier;
};

StdinLines::StdinLines(QObject *parent)
    : QObject(parent), m_reader(new Reader{new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this)})
{
    connect(m_reader->notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Input at its end stays readable, so a notifier left enabled would fire without pause.
        if (got <= 0) {
            m_reader->notifier->setEnabled(false);
            return;
        }
        take(QByteArray(buffer, got));
    });
}

StdinLines::~StdinLines() = default;

void StdinLines::take(const QByteArray &bytes)
{
    m_input.append(bytes);
    for (qsizetype end = m_input.indexOf('\n'); end >= 0; end = m_input.indexOf('\n')) {
        const QByteArray line = m_input.left(end);
        m_input.remove(0, end + 1);
        emit lineRead(line);
    }
}
