// SPDX-License-Identifier: MIT
// The whole-or-nothing writer on Windows: the same contract as the POSIX one, with the
// Win32 calls that keep it (a write-through replace instead of rename, FlushFileBuffers
// instead of fsync). Paths arrive as UTF-8 and are used as UTF-16.
#include "data/AtomicFile.h"
#include "data/platform/WidePath_win.h"

#include <windows.h>

#include <random>

namespace korvel::tester {

namespace {

// Replaces a file as a whole: writeFileAtomically refuses folders and devices, writes the text to
// a new file beside the target, flushes and closes it, and only then moves it over the target.
// Until that move the old content stays in place, and a failed step deletes the new file. The
// result is empty on success and otherwise a message. The default argument of reason reads the
// thread's last error at the call, so it has to come before any cleanup that could change it.
std::string reason(DWORD error = GetLastError())
{
    wchar_t *buffer = nullptr;
    // The system allocates the text and stores its address in buffer, hence the cast, and
    // LocalFree releases it. On failure the length is 0 and the error number is reported instead.
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    // The first call only measures the UTF-8 text; the second fills a string of that size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result.empty() ? "error " + std::to_string(error) : result;
}

// Owns one handle and closes it at the end of its scope; it cannot be copied, as two owners would
// close the same handle twice.
class Handle
{
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    { }
    ~Handle() { close(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    bool close()
    {
        const bool closed = !valid() || CloseHandle(m_handle);
        // Forgetting the handle makes a second close, or the destructor after it, do nothing and
        // report success.
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

bool writeAll(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so large text goes in chunks of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = DWORD(std::min<std::size_t>(text.size(), 1u << 30));
        if (!WriteFile(file, text.data(), chunk, &written, nullptr))
            return false;
        text.remove_prefix(written);
    }
    return true;
}

// Stays in the target's folder, so the final move is within one volume: "data\a.txt" may give
// "data\.a.txt.0012abcd".
std::wstring temporaryName(const std::wstring &target)
{
    std::random_device random;
    wchar_t suffix[16];
    swprintf(suffix, 16, L".%08x", unsigned(random()));
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? target : target.substr(slash + 1);
    return folder + L"." + name + suffix;
}

} // namespace

std::string writeFileAtomically(const std::string &path, std::string_view text)
{
    const std::wstring target = widePath(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return path + " is a folder, not a regular file: nothing was written";
    // A device (NUL, COM1, a pipe) opens without a disk file behind it.
    Handle existing(CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (existing.valid() && GetFileType(existing.get()) != FILE_TYPE_DISK)
        return path + " is a device, not a regular file: nothing was written";
    // Closed before the replacement, which an open handle on the target could hinder.
    existing.close();

    const std::wstring temporary = temporaryName(target);
    // CREATE_NEW fails if the name is taken, so no other file is overwritten.
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return "cannot create a file beside " + path + ": " + reason();
    if (!writeAll(file.get(), text) || !FlushFileBuffers(file.get()) || !file.close()) {
        const std::string why = "cannot write " + path + ": " + reason();
        // The file was opened without sharing, so it must be closed before it can be deleted.
        file.close();
        DeleteFileW(temporary.c_str());
        return why;
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string why = "cannot replace " + path + ": " + reason();
        DeleteFileW(temporary.c_str());
        return why;
    }
    return {};
}

} // namespace korvel::tester
