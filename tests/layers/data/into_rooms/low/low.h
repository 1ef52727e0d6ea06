#pragma once
#include "tool/tool.h"
