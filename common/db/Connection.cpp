#include "common/db/Connection.h"
