#include "binobj.hpp"
