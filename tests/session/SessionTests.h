#pragma once
// Shared pieces of the session tests: the class registry, answered dialogs and a shorter wait
// for the login reply.

#include "RecordingDialogs.h"
#include "TestRegistry.h"
#include "TfrmLogin.h"

// Shortens the login's wait for reply 09 for one test and puts it back afterwards.
struct LoginReplyTimeout {
    explicit LoginReplyTimeout(int ms) : previous(TfrmLogin::LoginReplyTimeoutMs)
    {
        TfrmLogin::LoginReplyTimeoutMs = ms;
    }
    ~LoginReplyTimeout() { TfrmLogin::LoginReplyTimeoutMs = previous; }
    LoginReplyTimeout(const LoginReplyTimeout &) = delete;
    LoginReplyTimeout &operator=(const LoginReplyTimeout &) = delete;
    int previous;
};
