#pragma once

#include "common/recoveryjournal.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// Writes and removes journal files on a thread of its own, so no keystroke waits for
// a disk. For each file only the latest request counts; requests for one file are
// carried out in the order given.
class JournalWriter
{
public:
    // Called on the writer's thread with the reason when a write failed.
    using FailureHandler = std::function<void(const QString &reason)>;

    // root: the store's folder; the journals' folders inside it are reached without following a link.
    explicit JournalWriter(const QString &root);
    // Finishes what was asked first.
    ~JournalWriter();

    void write(const QString &path, Journal journal, FailureHandler onFailure);
    void remove(const QString &path);
    // Returns once every request made so far has been carried out.
    void flush();

private:
    struct Request
    {
        bool remove = false;
        Journal journal;
        FailureHandler onFailure;
    };

    void run();

    QString m_root;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<QString, Request> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};
