/*
 * Defines the one settings object that the launcher's commands change.
 */
#include "host/run_settings.h"

RunSettings runSettings;
