// The least a program with a window like the editor's needs: the baseline of
// the whole-process start-up in the benchmark.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QsciScintilla);
    window.resize(961, 567);
    window.show();
    return app.exec();
}
