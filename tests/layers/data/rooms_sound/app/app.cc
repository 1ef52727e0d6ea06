#include "mid/mid.h"
#include "tool/tool.h"
