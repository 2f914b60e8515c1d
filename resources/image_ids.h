// Ids of the program's pictures.
#pragma once
