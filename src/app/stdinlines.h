#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

// Standard input read line by line on the event loop's thread, without the loop ever waiting on
// it: a pipe's readiness where the system tells it (not for pipes on Windows: there a thread of
// its own reads).
class StdinLines final : public QObject
{
    Q_OBJECT

public:
    explicit StdinLines(QObject *parent = nullptr);
    ~StdinLines() override;

signals:
    // One line without its line end; none after the input ended.
    void lineRead(const QByteArray &line);

private:
    void take(const QByteArray &bytes);

    struct Reader;
    std::unique_ptr<Reader> m_reader;
    QByteArray m_input;
};
