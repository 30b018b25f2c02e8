#include "common/CAppFiles.h"

CAppFiles* GAppFiles = nullptr;
