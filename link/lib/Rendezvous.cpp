// SPDX-License-Identifier: MIT
#include "Rendezvous.h"

#include "Net.h"

#include <charconv>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvel::link {

namespace {

constexpr std::size_t kMaxFileSize = 4096;
constexpr char kHex[] = "0123456789abcdef";

std::string hex(const Proof &proof)
{
    std::string out;
    for (const std::uint8_t byte : proof) {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

bool unhex(std::string_view text, Proof &proof)
{
    if (text.size() != 2 * kProofSize)
        return false;
    for (std::size_t i = 0; i < kProofSize; ++i) {
        int value = 0;
        for (int half = 0; half < 2; ++half) {
            const char c = text[2 * i + std::size_t(half)];
            const char *at = std::strchr(kHex, c);
            if (c == '\0' || !at)
                return false;
            value = value * 16 + int(at - kHex);
        }
        proof[i] = std::uint8_t(value);
    }
    return true;
}

// Takes "key value\n" from the front of text.
bool takeLine(std::string_view &text, std::string_view key, std::string_view &value)
{
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return false;
    value = line.substr(key.size() + 1);
    return !value.empty();
}

template <typename T>
bool number(std::string_view text, T &value)
{
    if (text.empty() || text[0] == '0' || text.size() > 10)
        return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

bool makeSecrets(Rendezvous &rendezvous)
{
    return net::randomBytes(rendezvous.clientProof.data(), kProofSize)
        && net::randomBytes(rendezvous.serverProof.data(), kProofSize);
}

std::string formatRendezvous(const Rendezvous &r)
{
    return "korvel-link 1\nport " + std::to_string(r.port) + "\npid " + std::to_string(r.pid) + "\nclient-proof "
        + hex(r.clientProof) + "\nserver-proof " + hex(r.serverProof) + "\n";
}

std::optional<Rendezvous> parseRendezvous(std::string_view text)
{
    Rendezvous r;
    std::string_view version, port, pid, client, server;
    if (!takeLine(text, "korvel-link", version) || version != "1" || !takeLine(text, "port", port)
        || !takeLine(text, "pid", pid) || !takeLine(text, "client-proof", client)
        || !takeLine(text, "server-proof", server) || !text.empty())
        return std::nullopt;
    if (!number(port, r.port) || !number(pid, r.pid) || !unhex(client, r.clientProof)
        || !unhex(server, r.serverProof))
        return std::nullopt;
    return r;
}

std::string handshakeBytes(const Proof &proof)
{
    std::string bytes(kHandshakeMagic);
    bytes.append(reinterpret_cast<const char *>(proof.data()), proof.size());
    return bytes;
}

#if defined(_WIN32)

namespace {

std::wstring wide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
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
    return n > 0 && n < 32768 ? narrow(std::wstring(buffer, n)) : std::string();
}

bool isFolder(const std::string &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
        && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool makeFolder(const std::string &path)
{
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
    HANDLE file = CreateFileW(
        temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = net::errorText(int(GetLastError()));
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size()
        && FlushFileBuffers(file);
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
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    char buffer[kMaxFileSize];
    DWORD got = 0;
    const bool ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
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

#else

namespace {

// A folder that this user owns and nobody else may write to.
bool ownFolder(const std::string &path, bool closedToOthers)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & (closedToOthers ? 077 : 022)) == 0;
}

// Creates path 0700 when missing; true when it is then the user's own and closed to
// others.
bool privateFolder(const std::string &path, std::string &error)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) != 0)
        ::chmod(path.c_str(), 0700);
    if (!ownFolder(path, true)) {
        error = path + " is not a folder of this user's own, closed to others";
        return false;
    }
    return true;
}

} // namespace

std::string runtimeFolder(std::string &error)
{
    // The user's runtime folder: from the environment when it names one of the user's
    // own, else the system's per-user folder, else one fixed fallback checked the same way.
    std::string base;
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string perUser = "/run/user/" + std::to_string(::getuid());
    if (xdg && xdg[0] == '/' && ownFolder(xdg, false))
        base = xdg;
    else if (ownFolder(perUser, false))
        base = perUser;
    else {
        base = "/tmp/korvel-" + std::to_string(::getuid());
        if (!privateFolder(base, error))
            return {};
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = base + "/korvel-link";
    return privateFolder(folder, error) ? folder : std::string();
}

std::string rendezvousPath(const std::string &folder, std::int32_t id)
{
    return folder + "/" + std::to_string(id);
}

std::string socketPath(const std::string &folder, std::int32_t id)
{
    return folder + "/" + std::to_string(id) + ".sock";
}

bool writeRendezvous(const std::string &path, const Rendezvous &rendezvous, std::string &error)
{
    const std::string text = formatRendezvous(rendezvous);
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    const int writeError = errno;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(ok ? errno : writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<Rendezvous> readRendezvous(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    char buffer[kMaxFileSize];
    ssize_t got = -1;
    // The folder is closed to others, so the file's own read bits do not matter (a
    // Windows program under wine writes it with the default mode); nobody else may have
    // written it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 022) == 0)
        got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got < 0 || std::size_t(got) >= sizeof buffer)
        return std::nullopt;
    return parseRendezvous(std::string_view(buffer, std::size_t(got)));
}

void removeRendezvous(const std::string &path, const Rendezvous &mine)
{
    const auto current = readRendezvous(path);
    if (current && current->port == mine.port && current->serverProof == mine.serverProof)
        ::unlink(path.c_str());
}

#endif

} // namespace korvel::link
