#pragma once
// talvex-frame logo-password [--date yyyy-mm-dd] --key KEY: the login logo's verification
// password of a day (today by default), for the installer.

#include "FrameCommands.h"

CommandResult LogoPasswordCommand(const QStringList &args);
