#include "common/db/Statement.h"
