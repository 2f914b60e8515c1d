// Template and control ids of the wizard pages and the program's other dialogs.
#pragma once
