#pragma once
#include "css_filter.h"
