// SPDX-License-Identifier: MIT
#pragma once

#include "support/LinkPeer.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

// The five windows of the program with the order panel shown once, and a link
// peer listening on the MT4 server ID before that first show, as the terminal
// agent would be. Created once per test process.
class PanelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    static LinkPeer &peer();
    // Command texts (slot 0) that the peer saw during the first show.
    static const QStringList &firstShowCommands();
    // The reward-to-risk caption right after the first show.
    static const QString &ratioCaptionAfterFirstShow();
};

// Command texts (slot 0) that reached the peer since the last call: a marker command sent
// now ends them. Fetch requests are skipped.
QStringList receivedCommands();
// The next command text (slot 0), or nullopt when none arrives in time.
std::optional<QString> nextCommand(int timeoutMs = 2000);

// Puts the panel back to its state after the first show: market mode, the
// Controller tab, no levels, boxes unticked, knob at 5, no pending commands.
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QStringList messages; // texts shown through the message box
};
