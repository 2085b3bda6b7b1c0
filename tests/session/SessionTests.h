#pragma once
// Every test class of this folder runs in the one test program.

#include "RecordingDialogs.h"
#include "TestRegistry.h"

#define SESSION_TEST(Class) TALVEX_TEST_CLASS(Class)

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
