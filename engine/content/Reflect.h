// Everything a module needs to make its types loadable from files.
#pragma once

#include "content/Codec.h"
#include "content/Event.h"
#include "content/Gradient.h"
#include "content/Reflection.h"
#include "content/TypeBuilder.h"
