// SPDX-License-Identifier: MIT
// Standard input on Windows, which has no poll() for pipes and consoles.
#include "loop/platform/ConsoleInput.h"

#include <windows.h>

#include <algorithm>

namespace korvel::tester {

namespace ConsoleInput {

long readInput(char *buffer, std::size_t size, int timeoutMs)
{
    // Windows has no poll() for pipes and consoles: look before reading, so a read never blocks.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return -1;
    DWORD available = 0;
    switch (GetFileType(input)) {
    case FILE_TYPE_PIPE:
        if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr))
            return -1; // the writer has gone
        break;
    case FILE_TYPE_CHAR: {
        // A console hands out whole lines: read once the user has pressed Enter.
        INPUT_RECORD records[256];
        DWORD count = 0;
        if (WaitForSingleObject(input, DWORD(timeoutMs)) != WAIT_OBJECT_0)
            return 0;
        if (PeekConsoleInputW(input, records, 256, &count)) {
            for (DWORD i = 0; i < count && !available; ++i) {
                const KEY_EVENT_RECORD &key = records[i].Event.KeyEvent;
                available = records[i].EventType == KEY_EVENT && key.bKeyDown && key.uChar.UnicodeChar == L'\r';
            }
        }
        break; // without a whole line: wait out the timeout below
    }
    default: available = DWORD(size); // a file: reads never wait
    }
    if (available == 0) {
        Sleep(DWORD(timeoutMs));
        return 0;
    }
    DWORD read = 0;
    if (!ReadFile(input, buffer, DWORD(std::min<std::size_t>(size, available)), &read, nullptr) || read == 0)
        return -1;
    return long(read);
}

void waitWithoutInput(int timeoutMs)
{
    Sleep(DWORD(timeoutMs));
}

} // namespace ConsoleInput

} // namespace korvel::tester
