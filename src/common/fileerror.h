#pragma once

#include <QString>
#include <stdexcept>

// A file read or write that failed. Command handlers catch it at their own
// boundary and show it; it never crosses the event loop.
class FileError : public std::runtime_error
{
public:
    FileError(const QString &path, const QString &reason)
        : std::runtime_error(describe(path, reason).toStdString()), m_path(path), m_reason(reason)
    {
    }

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    QString message() const { return QString::fromStdString(what()); }

private:
    static QString describe(const QString &path, const QString &reason);

    QString m_path;
    QString m_reason;
};
