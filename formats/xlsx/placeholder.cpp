// Placeholder: replaced when this part lands.
