VERSION 4.00
Begin VB.Form FrmB 
   Caption         =   "B"
   Icon            =   "MAIN.FRX":0000
   LinkTopic       =   "Form1"
   Begin VB.Image imgLogo 
      Height          =   480
      Left            =   120
      Picture         =   "Main.frx":02A2
      Top             =   120
      Width           =   480
   End
End
Attribute VB_Name = "FrmB"
Private Sub Form_Load()
    ' "Main.frx": stays in the code
    Caption = "B"
End Sub
