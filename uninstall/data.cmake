# targets of the data block
