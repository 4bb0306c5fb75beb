#include "common/db/RowSource.h"
