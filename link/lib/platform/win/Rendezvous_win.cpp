// SPDX-License-Identifier: MIT
// The Windows part of Rendezvous.h: the private runtime folder and the rendezvous files in it.
#include "Rendezvous.h"

#include "Net.h"

#include <windows.h>

namespace korvel::link {

namespace {

// Finds or makes the user's link folder and keeps small rendezvous files in it, one per id. Paths
// are UTF-8 strings here and become UTF-16 for the Windows file calls. A file is written in full
// under a temporary name and then moved over the real one, so a reader does not meet a
// half-written text. Removal reads the file back first and deletes it only while it still carries
// the caller's own port and proof.
std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    // The source length was given without a terminator, so n counts none and is the exact size.
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string environment(const wchar_t *name)
{
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    // On success n leaves out the terminator; when the buffer is too small, n is the size needed,
    // so 32768 or more counts as unset.
    return n > 0 && n < 32768 ? narrow(std::wstring(buffer, n)) : std::string();
}

bool isFolder(const std::string &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    // A junction or symbolic link is refused, as it could lead to another place.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool makeFolder(const std::string &path)
{
    // ERROR_ALREADY_EXISTS also comes when a plain file has this name, so isFolder decides in both
    // cases.
    return CreateDirectoryW(wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS ? isFolder(path)
                                                                                                   : false;
}

} // namespace

std::string runtimeFolder(std::string &error)
{
    // Under wine the Linux user's runtime folder is reachable through the \\?\unix\ form,
    // so a Windows program and a Linux one of the same user meet with no setting at all.
    const std::string xdg = environment(L"XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg[0] == '/') {
        std::string unixForm = "\\\\?\\unix" + xdg;
        for (char &c : unixForm)
            if (c == '/')
                c = '\\';
        while (unixForm.back() == '\\')
            unixForm.pop_back();
        if (isFolder(unixForm) && makeFolder(unixForm + "\\korvel-link"))
            return unixForm + "\\korvel-link";
    }
    const std::string local = environment(L"LOCALAPPDATA");
    if (local.empty()) {
        error = "LOCALAPPDATA is not set";
        return {};
    }
    const std::string folder = local + "\\Korvel\\link";
    // CreateDirectoryW makes one level only, so the parent comes first.
    if (!makeFolder(local + "\\Korvel") || !makeFolder(folder)) {
        error = "cannot create " + folder + ": " + net::errorText(int(GetLastError()));
        return {};
    }
    return folder;
}

std::string rendezvousPath(const std::string &folder, std::int32_t id)
{
    return folder + "\\" + std::to_string(id);
}

bool writeRendezvous(const std::string &path, const Rendezvous &rendezvous, std::string &error)
{
    const std::string text = formatRendezvous(rendezvous);
    const std::wstring temporary = wide(path + ".tmp" + std::to_string(GetCurrentProcessId()));
    // CREATE_ALWAYS empties a leftover from an earlier process with the same id.
    HANDLE file = CreateFileW(
        temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = net::errorText(int(GetLastError()));
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size()
        && FlushFileBuffers(file);
    // Kept now because CloseHandle may change the last error. The handle must close before the
    // move, which its share mode of 0 would block.
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary.c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        error = net::errorText(int(ok ? GetLastError() : writeError));
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<Rendezvous> readRendezvous(const std::string &path)
{
    // Sharing delete access lets a writer replace the file while it is open here.
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    char buffer[kMaxRendezvousSize];
    DWORD got = 0;
    const bool ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    // A full buffer may mean a longer file, so the text must be at least one byte shorter than
    // kMaxRendezvousSize.
    if (!ok || got >= sizeof buffer)
        return std::nullopt;
    return parseRendezvous(std::string_view(buffer, got));
}

void removeRendezvous(const std::string &path, const Rendezvous &mine)
{
    const auto current = readRendezvous(path);
    if (current && current->port == mine.port && current->serverProof == mine.serverProof)
        DeleteFileW(wide(path).c_str());
}

} // namespace korvel::link
