// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A locale built for a test with localedef, from Debian's locale sources (the locales
// package), into a folder of its own that LOCPATH names while this object lives: the machine
// may have no locale installed but C. A test that cannot build it skips with why().
class BuiltLocale
{
public:
    // Builds `source` (such as "de_DE") in `charmap` (such as "UTF-8") under the name
    // "de_DE.UTF-8"; setlocale takes that name afterwards.
    BuiltLocale(const std::string &source, const std::string &charmap);
    // Removes the folder and gives LOCPATH back its old value.
    ~BuiltLocale();
    BuiltLocale(const BuiltLocale &) = delete;
    BuiltLocale &operator=(const BuiltLocale &) = delete;

    bool built() const { return m_why.empty(); }
    // Why the locale could not be built.
    const std::string &why() const { return m_why; }
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
    std::string m_folder;
    std::string m_why;
    bool m_hadLocPath = false;
    std::string m_oldLocPath;
};
