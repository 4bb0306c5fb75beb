#include "common/db/SqlFunctions.h"
