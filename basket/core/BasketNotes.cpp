#include "BasketNotes.h"
