// SPDX-License-Identifier: MIT
#include "support/BuiltLocale.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Runs a program found on PATH with its arguments (no shell) and waits; whether it exited 0.
bool runs(const char *const *argv)
{
    pid_t child = 0;
    int status = 0;
    return ::posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char **>(argv), environ) == 0
        && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

BuiltLocale::BuiltLocale(const std::string &source, const std::string &charmap)
    : m_name(source + "." + charmap)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::string folder = (base / "korvel-locale-XXXXXX").string();
    if (error || ::mkdtemp(folder.data()) == nullptr) {
        m_why = "no temporary folder to build " + m_name + " in";
        return;
    }
    m_folder = folder;
    const std::string output = folder + "/" + m_name;
    const char *const argv[] = { "localedef", "-i", source.c_str(), "-f", charmap.c_str(), output.c_str(), nullptr };
    if (!runs(argv)) {
        m_why = "localedef could not build " + m_name + " (its sources come with Debian's locales package)";
        return;
    }
    if (const char *old = std::getenv("LOCPATH")) {
        m_hadLocPath = true;
        m_oldLocPath = old;
    }
    ::setenv("LOCPATH", folder.c_str(), 1);
}

BuiltLocale::~BuiltLocale()
{
    if (m_hadLocPath)
        ::setenv("LOCPATH", m_oldLocPath.c_str(), 1);
    else if (built())
        ::unsetenv("LOCPATH");
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}
