#pragma once

#include "host/Args.h"

int paramsCommand(const Args& args);
int renderCommand(const Args& args);
