# targets of the program_group block
