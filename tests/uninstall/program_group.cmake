# tests of the program_group block
