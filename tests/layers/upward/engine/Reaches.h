#pragma once

#include "app/Top.h"
