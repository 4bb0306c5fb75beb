#include "land/Function.h"
