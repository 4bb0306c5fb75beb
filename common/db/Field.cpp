#include "common/db/Field.h"
