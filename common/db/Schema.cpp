#include "common/db/Schema.h"
