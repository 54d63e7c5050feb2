# targets of the self_removal block
