// SPDX-License-Identifier: MIT
#include "support/TestApp.h"

#include <memory>

namespace TestApp {

namespace {
std::unique_ptr<Application> g_app;
} // namespace

void create()
{
    g_app = std::make_unique<Application>(Application::Options {});
}

void destroy()
{
    g_app.reset();
}

bool exists()
{
    return g_app != nullptr;
}

Application &app()
{
    return *g_app;
}

} // namespace TestApp
