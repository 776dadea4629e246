#include "bytewriter.h"
