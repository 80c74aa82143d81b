/*
 * Builds the five windows and deletes them in the reverse order, clearing each global pointer
 * after its delete, and keeps the guard's answer for AnotherInstanceRunning.
 */
#include "shell/AppWindows.h"

#include "link/TForm2.h"
#include "orderlist/TForm3.h"
#include "panel/TForm1.h"
#include "shell/SingleInstanceGuard.h"
#include "shell/TAboutForm.h"
#include "shell/TMyConsoleForm.h"

namespace {
bool anotherInstanceRunning = false;
}

void CreateAppWindows(bool withSingleInstanceGuard)
{
    // Cleared first, so that a call without the guard does not leave the answer of an earlier call
    // standing.
    anotherInstanceRunning = false;
    Form1 = new TForm1;
    if (withSingleInstanceGuard) {
        auto *guard = new SingleInstanceGuard(Form1);
        anotherInstanceRunning = !guard->claim();
    }
    MyConsoleForm = new TMyConsoleForm;
    Form2 = new TForm2;
    Form3 = new TForm3;
    AboutForm = new TAboutForm;
}

bool AnotherInstanceRunning()
{
    return anotherInstanceRunning;
}

void DestroyAppWindows()
{
    delete AboutForm;
    AboutForm = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete MyConsoleForm;
    MyConsoleForm = nullptr;
    delete Form1;
    Form1 = nullptr;
}
