#include "GlossaryQuery.h"
