#ifndef FIXEDFORM_H
#define FIXEDFORM_H

class QWidget;

// A fixed-size form drawn for compact fonts: where the platform's fonts need more room, the window
// stays fixed in size but grows in each direction in which its layout would cut a widget.
void growFixedForm(QWidget *window);

#endif // FIXEDFORM_H
