#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A folder of the program's own data (the history, the recovery journals), opened without following a
// symbolic link, with every file in it reached through the opened folder: a link planted there, or a
// folder swapped for one, never leads outside. Names are single parts in UTF-8 (the system's encoding
// elsewhere than Windows). Results are error numbers: 0, the system's errno codes, or the two below.
class SafeFolder
{
public:
    // Not a regular file (a device, pipe or socket, or a folder where a file belongs).
    static constexpr int NotRegularFile = -1;
    // A regular file with another name as well (a hard link): it may be someone else's.
    static constexpr int HardLink = -2;

    // Link: a symbolic link, or a regular file with more than one name.
    enum class Kind { Missing, File, Folder, Link, Other };

    struct Entry
    {
        std::string name;
        Kind kind;
    };

    SafeFolder() = default;
    SafeFolder(SafeFolder &&other) noexcept;
    SafeFolder &operator=(SafeFolder &&other) noexcept;
    SafeFolder(const SafeFolder &) = delete;
    SafeFolder &operator=(const SafeFolder &) = delete;
    ~SafeFolder();

    bool isOpen() const;

    // The folder at path, made when missing if create: the folders above it are the user's own and are
    // followed, the last part is not.
    static int openPath(const std::string &path, bool create, SafeFolder &folder);
    // A folder in this one, never followed.
    int openFolder(const std::string &name, bool create, SafeFolder &folder) const;

    Kind kindOf(const std::string &name) const;
    // The size of a regular file with one name; -1 for anything else.
    long long sizeOf(const std::string &name) const;
    // Every entry but "." and "..", in the order the system gives them.
    int list(std::vector<Entry> &entries) const;
    // A regular file with one name only; EFBIG past limit bytes, unless only its start is wanted.
    int read(const std::string &name, std::string &bytes, std::size_t limit, bool startOnly = false) const;
    // Whether the file (a regular file with one name) holds exactly these bytes, compared as it is read.
    int holds(const std::string &name, const char *data, std::size_t size, bool &same) const;
    // Replaces the file whole: a new file beside it, synced to the disk when asked (the folder's entry
    // too), then renamed over it. A link, folder or anything else in its place is left alone.
    int write(const std::string &name, const char *data, std::size_t size, bool sync) const;
    // Removes a regular file with one name only, nothing else.
    int remove(const std::string &name) const;
    // Removes an empty folder (never a link).
    int removeFolder(const std::string &name) const;

    // The names write() gives its new files while it writes them: left behind only by a writer killed
    // meanwhile.
    static bool isTemporaryName(const std::string &name);

    class Lock;
    // Takes the lock on the file name, made when missing, waiting up to waitMs while another holds it.
    // The system releases it when its holder ends however it ends, so no lock is ever left stale.
    int lock(const std::string &name, int waitMs, Lock &lock) const;

private:
#ifdef _WIN32
    std::wstring m_path;
#else
    int m_fd = -1;
#endif
};

class SafeFolder::Lock
{
public:
    Lock() = default;
    Lock(Lock &&other) noexcept;
    Lock &operator=(Lock &&other) noexcept;
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
    ~Lock();

    bool isHeld() const;
    void release();
    // Removes the lock's file while it is still held, so a waiting taker sees it went and takes a new one.
    void releaseAndRemove();

private:
    friend class SafeFolder;
#ifdef _WIN32
    void *m_handle = nullptr;
    std::wstring m_path;
#else
    int m_fd = -1;
    int m_folder = -1;
    std::string m_name;
#endif
};
