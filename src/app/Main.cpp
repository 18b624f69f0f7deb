#include "app/PartivoxApplication.h"

START_JUCE_APPLICATION (PartivoxApplication)
