// The data builder stops at the first wrong source, naming it.
#pragma once

#include <string>

[[noreturn]] void fail(const std::string &message);
