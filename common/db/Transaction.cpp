#include "common/db/Transaction.h"
