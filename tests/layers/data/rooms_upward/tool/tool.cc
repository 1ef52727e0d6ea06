#include "app/app.h"
#include "high/high.h"
