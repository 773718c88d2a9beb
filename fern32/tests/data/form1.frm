VERSION 4.00
Begin VB.Form Form1 
   Caption         =   "Form1"
   ClientHeight    =   3195
   ClientWidth     =   4680
   Begin VB.CommandButton Command1 
      Caption         =   "Sub Command1"
      Height          =   495
   End
End
Attribute VB_Name = "Form1"
Attribute VB_Creatable = False
Attribute VB_Exposed = False
Option Explicit
Dim Counter As Integer

Private Sub Command1_Click()
    Counter = Counter + 1
End Sub

Private Sub Form_Load()
    Counter = 0
End Sub
