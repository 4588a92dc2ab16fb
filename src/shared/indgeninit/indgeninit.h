// Start-up and shut-down of the foundation library.
#pragma once

// Set once start-up has fetched the host's log buffer. A caller that sets it beforehand makes start-up skip the fetch.
extern bool gen_init_done;

// Settles the program path and name, starts the socket layer, makes binary the default file mode, initialises the
// switches and sets the viewpath up (see gen_viewpathing). The program path is entry 0 when that is absolute, else the
// executable's. May be repeated; only the first run takes switch arguments, which it removes from the vector.
void gen_init_common(int* argc, char** argv, int hook_flag, int viewpath_mode);

// Start-up for a program. Also records the remaining arguments in the host's log.
void gen_init(int* argc, char** argv, int hook_flag, int viewpath_mode);

// Start-up for a library, from a program path alone, which may be null.
void gen_init_progpath(const char* program_path, int hook_flag, int viewpath_mode);

// Undoes what can be undone. Optional; only the first call acts.
void gen_destruct();

// Gives a process of normal priority the normal memory priority, which it may not have inherited.
void gen_fixpriority();

// Extension points of start-up and shut-down. They do nothing.
void gen_init_orx(const char* program_path, int hook_flag);
void gen_destruct_orx();
