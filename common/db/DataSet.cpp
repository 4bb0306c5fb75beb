#include "common/db/DataSet.h"
